// A shared library that loads but lacks the module's entry point.
extern "C" __attribute__((visibility("default"))) int not_the_entry_point()
{
    return 0;
}
