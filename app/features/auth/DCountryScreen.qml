import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Merdiva
import Merdiva.Design

// The country picker: the catalogue filtered by name as the student types;
// a click picks or un-picks a row, and the confirm bar hands the pick to
// sign-in. Back leaves the selected country as it was.
AppScreen {
    id: screen
    objectName: "countryScreen"

    DCountryScreenState {
        id: picker
        locale: Translations.locale
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        CustomAppBar {
            Layout.fillWidth: true
            title: "countryList"
            centerTitle: true
        }

        CustomFormField {
            id: search
            objectName: "countrySearch"
            Layout.fillWidth: true
            Layout.leftMargin: ScreenAdapter.horizontalPaddingValue
            Layout.rightMargin: ScreenAdapter.horizontalPaddingValue
            Layout.bottomMargin: Design.h(8)
            hint: "searchByCountryName"
            prefixIcon: "search"
            onChanged: (text) => picker.search(text)
            Component.onCompleted: Qt.callLater(() => search.input.forceActiveFocus())
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "countryList"
                anchors.fill: parent
                anchors.leftMargin: ScreenAdapter.horizontalPaddingValue
                anchors.rightMargin: ScreenAdapter.horizontalPaddingValue
                visible: picker.count > 0
                clip: true
                spacing: Design.h(6)
                model: picker.filteredCountries
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: AppScrollBar {}

                delegate: ActivatableItem {
                    id: row
                    required property int index
                    required property string title
                    required property string dialCode
                    required property string flag
                    required property bool picked

                    objectName: "country_" + flag
                    width: ListView.view.width
                    implicitHeight: Math.max(line.implicitHeight, 45) + 2 * Design.h(10)
                    focusRadius: 12
                    Accessible.role: Accessible.ListItem
                    Accessible.name: title + " +" + dialCode
                    Accessible.checkable: true
                    Accessible.checked: picked
                    onActivated: picker.pick(row.index)

                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: Theme.background
                        border.width: 1
                        border.color: row.picked ? Theme.primary : "#FFE6E6E6"
                    }

                    RowLayout {
                        id: line
                        anchors.fill: parent
                        anchors.leftMargin: Design.w(6)
                        anchors.rightMargin: Design.w(6)
                        spacing: Design.w(6)

                        CountryFlag {
                            code: row.flag
                            implicitWidth: 60
                            implicitHeight: 45
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            CustomTextWidget {
                                Layout.fillWidth: true
                                label: row.title
                                fontSize: 6
                                font.weight: Font.DemiBold
                                color: "#DD000000"
                            }
                            CustomTextWidget {
                                Layout.fillWidth: true
                                // The plus leads in both directions.
                                label: "\u200E+" + row.dialCode
                                fontSize: 5
                                font.weight: Font.Normal
                            }
                        }
                        AppIcon {
                            visible: row.picked
                            name: "check_circle"
                            color: Theme.primary
                            size: 28
                        }
                    }
                }
            }

            Column {
                objectName: "noMatches"
                anchors.centerIn: parent
                visible: picker.count === 0
                spacing: Design.h(8)

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "search_off"
                    color: "#FFBDBDBD"
                    size: 60
                }
                CustomTextWidget {
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "noMatchingCountriesFound"
                    translate: true
                    fontSize: 6
                    font.weight: Font.Normal
                    color: "#DD000000"
                }
            }
        }

        // Only while a country is picked.
        Item {
            Layout.fillWidth: true
            visible: picker.hasPick
            implicitHeight: confirm.implicitHeight + 2 * Design.h(10)

            CustomButton {
                id: confirm
                objectName: "confirmCountry"
                anchors.fill: parent
                anchors.leftMargin: ScreenAdapter.horizontalPaddingValue
                anchors.rightMargin: ScreenAdapter.horizontalPaddingValue
                anchors.topMargin: Design.h(10)
                anchors.bottomMargin: Design.h(10)
                buttonHeight: Design.h(50)
                radius: 10
                fontSize: 6
                text: "confirmSelection"
                onClicked: picker.confirm()
            }
        }
    }
}
