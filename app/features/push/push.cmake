# Push notifications: the messaging and subscription layers over the push
# relay, and the desktop's notification facility under them, added to app_core
# from app/ (included there).
target_sources(app_core PRIVATE
    features/push/desktop_notifications.cpp features/push/desktop_notifications.h
    features/push/event_stream_parser.cpp features/push/event_stream_parser.h
    features/push/notification_service.cpp features/push/notification_service.h
    features/push/push_handlers.cpp features/push/push_handlers.h
    features/push/push_message.h
    features/push/push_messaging.cpp features/push/push_messaging.h
    features/push/push_relay_client.cpp features/push/push_relay_client.h
    features/push/push_subscription_client.cpp features/push/push_subscription_client.h
    features/push/push_subscription_service.cpp features/push/push_subscription_service.h
    platform/balloon_text.cpp platform/balloon_text.h
    platform/local_notifications.h
)
if(WIN32)
    target_sources(app_core PRIVATE
        platform/local_notifications_tray.cpp platform/tray_balloon_win.cpp platform/tray_balloon_win.h)
    # Shell_NotifyIcon: the tray balloon.
    target_link_libraries(app_core PUBLIC shell32)
else()
    target_sources(app_core PRIVATE platform/local_notifications_dbus.cpp)
    # org.freedesktop.Notifications.
    find_package(Qt6 REQUIRED COMPONENTS DBus)
    target_link_libraries(app_core PRIVATE Qt6::DBus)
endif()
