# Push notifications and the messaging layers under them, added to app_core
# from app/ (included there).
target_sources(app_core PRIVATE
    features/push/notification_service.cpp features/push/notification_service.h
    features/push/push_handlers.cpp features/push/push_handlers.h
    features/push/push_subscription_service.cpp features/push/push_subscription_service.h
    platform/balloon_text.cpp platform/balloon_text.h
    platform/event_stream_parser.cpp platform/event_stream_parser.h
    platform/local_notifications.cpp platform/local_notifications.h
    platform/push_message.h
    platform/push_messaging.cpp platform/push_messaging.h
    platform/push_relay_client.cpp platform/push_relay_client.h
    platform/push_subscription_client.cpp platform/push_subscription_client.h
)
if(WIN32)
    target_sources(app_core PRIVATE
        platform/local_notifications_tray.cpp platform/tray_balloon_win.cpp platform/tray_balloon_win.h)
    target_link_libraries(app_core PUBLIC shell32)
else()
    # Qt6::DBus is linked by the player's part (the keep-awake lock).
    target_sources(app_core PRIVATE platform/local_notifications_dbus.cpp)
endif()
