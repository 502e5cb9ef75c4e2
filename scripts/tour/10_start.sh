# The start screen in both languages.
start_platform
for locale in ar en; do
  open_client "$locale"
  shot "start-$locale" 0.4
done
