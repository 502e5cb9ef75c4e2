# Both languages and the keys: the language switch on the sign-in screen and in
# the account menu, applied at once; the notifications tab's unread count and
# times with their morning/afternoon marker; the course screen's shortcuts
# overlay, from the lesson list and over the player in full screen. Window
# coordinates are those of the 1280 x 720 window.
start_platform

# Sign-in in Arabic, then English chosen on its switch at the top right.
open_client ar
shot lang-sign-in-ar 3
click 1110 34
shot lang-sign-in-switched-en 1.5

# The account menu in English with its language entry; Arabic chosen there
# applies at once, the menu still open.
open_client en 501234567
sleep 2.5
click 1185 30
shot lang-account-menu-en 1
click 1120 118
shot lang-account-menu-switched-ar 1.5

# The notifications page in English: the unread count on its tab, the times
# with their marker.
open_client en 501234567
sleep 2.5
click 200 30
shot notifications-en 1.5

# The shortcuts overlay from the lesson list, then over the player in full
# screen (a click on the picture gives it the keyboard).
for locale in ar en; do
  open_purchased_course "$locale" 501234567 373
  sleep 3
  keys question
  shot "shortcuts-course-$locale" 1
  keys Escape
  sleep 0.5
  click_in "$locale" 640 300
  keys f
  sleep 1
  keys F1
  shot "shortcuts-full-screen-$locale" 1
  keys question Escape
done
