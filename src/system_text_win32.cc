/*
 * Supplies CR LF as the line end for the usage and version texts.
 */
#include "system_text.h"

// The view points at a string literal, so it never dangles.
std::string_view systemLineEnd() { return "\r\n"; }
