# The start screen in both languages, and the version gate.
start_platform
for locale in ar en; do
  open_client "$locale"
  shot "start-$locale" 0.5
done

# An outdated client: the dialog that cannot be closed.
admin switches '{"min_app_version": "9.0.0"}'
open_client ar
shot "force-update-dialog" 2

# A 426 reply to any request of the session (here the profile, read at the
# start of a stored session): the force-update page with the server's message.
admin switches '{"min_app_version": "1.0.0", "fail": {"endpoint": "panel/profile-setting", "status": 426}}'
open_client en 501234567
shot "force-update-page" 3
admin switches '{"clear_failures": true}'
