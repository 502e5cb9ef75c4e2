/* Preloaded into the soak's client: libraries stay loaded until the process
 * ends, so LeakSanitizer can still name the library of each block at exit and
 * the suppressions (scripts/lsan.supp) can match it. A library unloaded
 * earlier (a graphics driver, a plug-in) leaves its blocks as "unknown
 * module", which no suppression can name. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
