# Sign-in, the country picker and password recovery, added to app_core from app/
# (included there, so resource paths stay those of the module).
target_sources(app_core PRIVATE
    features/auth/auth_binding_d.cpp features/auth/auth_binding_d.h
    features/auth/d_auth_controller.cpp features/auth/d_auth_controller.h
    features/auth/d_auth_remote_datasource.cpp features/auth/d_auth_remote_datasource.h
    features/auth/d_country_screen_state.cpp features/auth/d_country_screen_state.h
    features/auth/d_reset_password_controller.cpp features/auth/d_reset_password_controller.h
)
qt_target_qml_sources(app_core
    QML_FILES
        features/auth/AuthScreenD.qml
        features/auth/CountryFlag.qml
        features/auth/CustomRichText.qml
        features/auth/DCountryScreen.qml
        features/auth/DForgotPasswordWidget.qml
        features/auth/DLoginFields.qml
        features/auth/DResetPasswordScreen.qml
        features/auth/ForgotPasswordCodeView.qml
        features/auth/ForgotPasswordNumberView.qml
        features/auth/OtpCells.qml
        features/auth/TextWithTextField.qml
        features/auth/VisibilityToggle.qml
)
# Its QML-visible types' headers, included by bare name by the generated
# type registration.
target_include_directories(app_core PRIVATE features/auth)
