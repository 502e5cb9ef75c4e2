pragma Singleton
import QtQml
import Merdiva

// The one translation lookup for QML. Reading the locale makes every binding
// that calls t() follow a change of locale.
QtObject {
    function t(key) {
        return Translations.locale.length >= 0 ? Translations.text(key) : key
    }
}
