/*
 * Holds the platform's reply texts as compile-time constants, nearly all of them as an English and
 * Arabic pair. A caller hands a pair and the request's locale to localized(), which copies the
 * chosen half into a std::string. Two plain strings stand outside that path and are used as they
 * are. The constants are inline, so every source file that includes them shares one object.
 */
#pragma once

#include <string>
#include <string_view>

namespace merdiva::demo {

// A text that the platform shows to students, in both languages it speaks.
struct Message
{
    // Neither pointer may be null, because localized() builds a std::string from the one it picks.
    // The initializers below are positional, English first; a swapped pair would still compile.
    const char *en;
    const char *ar;
};

// The text for the request's "locale" header: Arabic for "ar", else English.
[[nodiscard]] std::string localized(const Message &message, std::string_view locale);

namespace messages {

// The client matches these two literally, so they are never translated.
inline constexpr const char *kNoToken = "auth.unauthorized";
// The full stop belongs to the matched text.
inline constexpr const char *kUnauthenticated = "Unauthenticated.";

inline constexpr Message kInvalidApiKey { "Invalid API key.", "مفتاح الواجهة البرمجية غير صالح." };
inline constexpr Message kNotFound { "Not found.", "غير موجود." };
inline constexpr Message kBadJson { "The request body is not valid JSON.", "محتوى الطلب ليس JSON صالحاً." };
inline constexpr Message kBodyTooLarge { "The request body is too large.", "محتوى الطلب كبير جداً." };
inline constexpr Message kBadRequest { "Bad request.", "طلب غير صالح." };
inline constexpr Message kServerError { "Internal server error.", "حدث خطأ في الخادم." };
inline constexpr Message kSimulatedFailure { "The demo platform was told to fail this request.",
    "طُلب من المنصة التجريبية إفشال هذا الطلب." };
inline constexpr Message kUpgradeRequired { "Please update the app to continue.", "يرجى تحديث التطبيق للمتابعة." };
inline constexpr Message kSignedIn { "Signed in successfully.", "تم تسجيل الدخول بنجاح." };
// Names both fields, so the reply does not tell which of them was wrong.
inline constexpr Message kSignInFailed { "The mobile number or password is incorrect.",
    "رقم الجوال أو كلمة المرور غير صحيحة." };
inline constexpr Message kSignedOut { "Signed out successfully.", "تم تسجيل الخروج بنجاح." };
// Worded conditionally so that the reply does not reveal whether the number has an account.
inline constexpr Message kCodeSent { "If this number belongs to an account, a code has been sent to it.",
    "إذا كان هذا الرقم مسجلاً لدينا فقد أُرسل إليه رمز التحقق." };
inline constexpr Message kCodeAccepted { "The code is correct.", "رمز التحقق صحيح." };
// One text covers a wrong and an expired code alike.
inline constexpr Message kCodeRejected { "The code is invalid or has expired.",
    "رمز التحقق غير صحيح أو انتهت صلاحيته." };
inline constexpr Message kPasswordsDiffer { "The password confirmation does not match.",
    "تأكيد كلمة المرور غير مطابق." };
// The 6 is written out in both languages, so a new minimum length means editing both texts.
inline constexpr Message kPasswordTooShort { "The password must be at least 6 characters.",
    "يجب أن تتكون كلمة المرور من 6 أحرف على الأقل." };
inline constexpr Message kPasswordChanged { "Your password has been changed.", "تم تغيير كلمة المرور بنجاح." };
inline constexpr Message kCourseNotFound { "Course not found.", "الدورة غير موجودة." };
inline constexpr Message kCourseNotPurchased { "You have not purchased this course.", "لم تقم بشراء هذه الدورة." };
inline constexpr Message kItemNotFound { "Item not found.", "العنصر غير موجود." };
inline constexpr Message kReadStateSaved { "Saved.", "تم الحفظ." };
inline constexpr Message kNotificationNotFound { "Notification not found.", "الإشعار غير موجود." };
inline constexpr Message kNotificationSeen { "Notification marked as read.", "تم تعليم الإشعار كمقروء." };
inline constexpr Message kPushTokenSaved { "The device has been registered.", "تم تسجيل الجهاز." };
inline constexpr Message kAdminOnly { "The admin endpoint answers only on 127.0.0.1 with the API key.",
    "نقطة الإدارة متاحة فقط من 127.0.0.1 مع مفتاح الواجهة." };

} // namespace messages

} // namespace merdiva::demo
