# The Windows build's test programs (tests/windows), each run under Wine by the
# Linux build as <name>_under_wine (tests/wine).
set(MERDIVA_WINDOWS_TESTS
    test_windows_rules
    test_token_protection_win
    test_machine_id_win
    test_url_scheme_registration_win
    test_single_instance_win
    test_title_bar_theme_win
    test_connectivity_win
    test_mpv_library_problem
    test_sealed_lesson_file
)
