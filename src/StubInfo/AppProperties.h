// The application descriptor properties: a fixed table of 13 keys and values,
// answered through MIDlet::getAppProperty. The game names its record stores
// after "MIDlet-Name". Read-only, safe on any thread.
#pragma once

#include "JavaPtr.h"

namespace java::lang {
class String;
}

namespace stubinfo {

// Number of properties in the table.
constexpr int APP_PROPERTY_COUNT = 13;

// A new string with the value of the first key equal to key (by content, case
// sensitive); null for any other key and for null.
JavaPtr<java::lang::String> lookupAppProperty(const JavaPtr<java::lang::String>& key);

}  // namespace stubinfo
