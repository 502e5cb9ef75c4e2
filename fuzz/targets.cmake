# The fuzz targets. Each is fuzz/<target>_entry.cpp, plus the sources named in
# MERDIVA_FUZZ_<target>_SOURCES, with its corpus in fuzz/corpus/<target>/:
# `make fuzz` builds it into a libFuzzer program, `make test` into a test that
# replays the corpus.
set(MERDIVA_FUZZ_TARGETS records replies reply_body settings_store event_stream app_links quality_menu email)
set(MERDIVA_FUZZ_records_SOURCES records_round_trip.cpp records_round_trip.h readers_agree.cpp readers_agree.h)
set(MERDIVA_FUZZ_replies_SOURCES readers_agree.cpp readers_agree.h)
