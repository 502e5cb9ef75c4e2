import QtQuick
import QtQuick.Templates as T
import Merdiva
import Merdiva.Design

// The home page: the banner that leads to the purchased courses, the lesson
// to continue from, then the shortcut cards to the free courses and to the
// contact sheet.
Flickable {
    id: page
    objectName: "homeScreen"
    clip: true
    contentWidth: width
    contentHeight: content.height + 2 * Design.h(25)
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: AppScrollBar {}

    // Back from a lesson, the last one and its place are read again.
    onVisibleChanged: if (visible) DHomeController.refreshStudyRecords()
    Component.onCompleted: DHomeController.refreshStudyRecords()

    Column {
        id: content
        x: Design.w(40)
        y: Design.h(25)
        width: page.width - 2 * Design.w(40)
        spacing: 0

        Rectangle {
            id: banner
            objectName: "homeBanner"
            width: parent.width
            height: Design.h(250)
            radius: Design.r(10)
            color: "#FF72A0C1"

            Column {
                anchors.left: parent.left
                anchors.leftMargin: Design.w(20)
                anchors.verticalCenter: parent.verticalCenter
                spacing: Design.h(12)

                CustomTextWidget {
                    label: "myCourses"
                    translate: true
                    fontSize: 8
                    color: "white"
                }
                CustomButton {
                    objectName: "continueButton"
                    Accessible.name: Tr.t("bannerContinue")
                    width: Design.w(50)
                    buttonHeight: 48
                    radius: 10
                    backgroundColor: "white"
                    leftPadding: 4
                    rightPadding: 4
                    content: CustomTextWidget {
                        label: "bannerContinue"
                        translate: true
                        fontSize: 6
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: DNavController.openPurchasedCourses()
                }
            }

            Image {
                anchors.right: parent.right
                anchors.rightMargin: Design.w(12)
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Design.h(20)
                width: Design.w(120)
                height: parent.height - Design.h(20) - Design.h(12)
                source: "qrc:/assets/images/desktop_learning.png"
                fillMode: Image.PreserveAspectFit
                verticalAlignment: Image.AlignBottom
                // Decoded near the size drawn rather than with mipmaps of the
                // whole file (see HomeIconCard).
                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio / 64) * 64
                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio / 64) * 64
            }
        }

        Item { width: 1; height: Design.h(20) }

        // No network: the downloaded courses can still be studied.
        CustomButton {
            objectName: "homeOfflineOffer"
            visible: OfflineStudy.homeOffer
            backgroundColor: Theme.background
            borderColor: Theme.primary
            textColor: Theme.primary
            fontSize: 5
            text: "studyDownloadedLessons"
            onClicked: OfflineStudy.openList()
        }

        Item { width: 1; height: OfflineStudy.homeOffer ? Design.h(20) : 0 }

        ContinueLessonCard {
            id: continueCard
            objectName: "continueLessonCard"
            width: parent.width
            lesson: DHomeController.lastLesson
            onActivated: DHomeController.continueLastLesson()
        }

        Item { width: 1; height: continueCard.visible ? Design.h(20) : 0 }

        // The cards 10 width-scaled apart in a line and 10 apart between
        // lines: a Flow has one spacing for both, so each card brings the two
        // gaps after it.
        Flow {
            width: parent.width
            spacing: 0

            Item {
                width: freeCourses.width + Design.w(10)
                height: freeCourses.height + 10
                HomeIconCard {
                    id: freeCourses
                    anchors.left: parent.left // the start side
                    objectName: "freeCoursesCard"
                    image: "qrc:/assets/images/blogs.png"
                    label: "freeTrialCourses"
                    onTap: DNavController.openFreeCourses()
                }
            }
            Item {
                width: contact.width + Design.w(10)
                height: contact.height + 10
                HomeIconCard {
                    id: contact
                    anchors.left: parent.left // the start side
                    objectName: "contactCard"
                    image: "qrc:/assets/images/contact_us.png"
                    label: "contactUs"
                    onTap: DNavController.openContactSheet()
                }
            }
        }
    }
}
