# The focus mark where Tab puts the keyboard: on the sign-in button, on the
# home banner's button, on a shortcut card, on a page tab and on the account
# button; Return on the account button opens its menu on its entry. Then the
# arrow keys on the purchased courses, and Tab in the playing lesson's
# controls.
start_platform

open_client ar
sleep 2.5
# From the phone field: the country's flag, password, the recovery link, the sign-in button.
keys Tab Tab Tab Tab
shot focus-sign-in-button-ar 1

open_client ar 501234567
sleep 2.5
keys Tab
shot focus-banner-button-ar 1
keys Tab
shot focus-shortcut-card-ar 1
keys Tab Tab Tab
shot focus-page-tab-ar 1
keys Tab
shot focus-account-button-ar 1
keys Return
shot focus-account-menu-ar 1

# The arrow keys take the mark from card to card: the next card in reading
# order (Left in Arabic), back, then the row below.
open_client ar 501234567
sleep 2.5
keys Tab Return
sleep 2.5
keys Tab Tab Tab # past the back button and the search
shot focus-course-card-ar 1
keys Left
shot focus-course-card-next-ar 1
keys Right Down
shot focus-course-card-below-ar 1

# In the lesson, Tab from the picture (two taps on it: the keyboard there, the
# speed button hidden and shown again): the seek bar, then the speed button,
# whose menu the activation keys open on the current speed.
keys Up Return
sleep 4
click 480 300
sleep 0.8
click 480 300
sleep 0.5
keys Tab Tab
shot focus-player-seek-ar 1
keys Tab Tab Tab Tab Tab
shot focus-player-speed-ar 1
keys Return
shot focus-player-speed-menu-ar 1
