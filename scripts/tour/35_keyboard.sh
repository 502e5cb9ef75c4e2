# The focus mark where Tab puts the keyboard: on the sign-in button, on the
# home banner's button, on a shortcut card, on a page tab and on the account
# button; Return on the account button opens its menu.
start_platform

open_client ar
sleep 2.5
# From the phone field: the flag, password, the recovery link, the sign-in button.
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
keys Tab Tab
shot focus-account-button-ar 1
keys Return
shot focus-account-menu-ar 1
