#pragma once
// The shell's names for the platform's GLib ownership helpers.
#include "platform/glib_ptr.h"

namespace orvena::shell::gtk {

using platform::GErrorPtr;
using platform::GObjectPtr;
using GtkString = platform::GCharPtr;

}  // namespace orvena::shell::gtk
