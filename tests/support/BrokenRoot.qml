import QtQuick

// A root view that cannot be built: its type does not exist.
NoSuchRootType {
}
