// The one rule for the addresses the agent hands to the browser.
#pragma once

#include <string_view>

// Whether text is an absolute http or https address with a host, written the way an address
// must be: no blanks or control characters, "%" only as the start of an escape, a port up to
// 65535, and a host that is a name, an IPv4 address or a bracketed IP literal. The lists'
// clicks and the notifications' Open action open nothing else, so an address from the site can
// never start a program ("file:", "javascript:") or reach the browser half-read.
bool Is_Web_Address(std::string_view text);
