# The home signed in as a demo student: navigation bar, account menu, course
# grids (loaded, loading, hovered, empty), notifications, details sheet and
# contact sheet. Window coordinates are those of the 1280 x 720 window.
start_platform
export MERDIVA_SUPPORT_PHONE=971500000000 MERDIVA_CHAT_LINK_BASE=https://chat.example/

# عمر المنصوري: purchases and four notifications, two unread.
open_client ar 501234567
shot home-ar 3
click 95 30
shot account-menu-ar 1
open_client en 501234567
shot home-en 3

# The notification list, then an unread one in its sheet (its dot goes).
open_client ar 501234567
sleep 2.5
click 1060 30
shot notifications-ar 1
click 900 140
shot notification-sheet-ar 1.5
open_client en 501234567
sleep 2.5
click 200 30
click 400 140
shot notification-sheet-en 1.5

# The purchased courses, then one hovered; the free courses.
open_client ar 501234567
sleep 2.5
click 990 226
xdotool mousemove --window "$window" 640 650
shot courses-ar 3
xdotool mousemove --window "$window" 373 270
shot course-hover-ar 1
open_client ar 501234567
sleep 2.5
click 998 490
shot free-courses-ar 3

# The contact sheet, configured in Arabic; without the settings in English.
open_client ar 501234567
sleep 2.5
click 672 490
shot contact-ar 1.5
unset MERDIVA_SUPPORT_PHONE MERDIVA_CHAT_LINK_BASE
open_client en 501234567
sleep 2.5
click 607 490
sleep 1
click 300 560
shot contact-unconfigured-en 1

# A student with no name and no purchases: "username" in the bar; both grids
# while the purchases load (slow replies, under the 4-second attempt limit),
# then the empty purchased grid.
open_client ar 509876543
shot home-no-name-ar 3
admin switches '{"delay_ms":3500}'
click 990 226
shot courses-loading-ar 1
sleep 3.5
shot courses-empty-ar 0.5
click 1178 45
sleep 0.5
click 990 226
sleep 0.3
click 1178 45
sleep 0.5
click 998 490
shot free-courses-loading-ar 1
admin switches '{"delay_ms":0}'
