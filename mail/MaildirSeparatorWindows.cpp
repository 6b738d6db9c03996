/*
 * Defines the flag separator for Windows builds; the header's extern gives the const external
 * linkage.
 */
#include "mail/MaildirNames.h"

namespace pelavoro {

const char kMaildirInfoSeparator = ';';

}  // namespace pelavoro
