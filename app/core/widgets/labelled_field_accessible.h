#pragma once

namespace merdiva {

// What a screen reader calls a text field: the label the form gives it, also
// for a password field, whose name Qt Quick 6.4 hides from assistive
// technology once the field obscures its text. A field takes part by
// declaring `accessibleLabel`; its role, state, text and children stay
// Qt Quick's own.
struct LabelledFieldAccessible
{
    // Once per process, before the first window is shown.
    static void install();
};

} // namespace merdiva
