import QtQuick
import Merdiva
import Merdiva.Design

// Filters a grid's cards by course title as the student types; Escape clears
// it. Shown while there are courses to filter.
CustomFormField {
    id: field

    property PurchaseListModel cards

    visible: (cards?.total ?? 0) > 0
    // A search line, not a form's field.
    verticalInset: 0
    textPixelSize: 15
    hint: "searchCourses"
    prefixIcon: "search"
    input.objectName: "courseSearchInput"
    onTextChanged: if (cards) cards.filter = text
    // The text input passes Escape on to the field.
    Keys.onEscapePressed: event => {
        event.accepted = field.text !== ""
        field.text = ""
    }
}
