#pragma once

// The lossless crossing between an editor's Shift-JIS bytes and the UTF-16
// text an editor widget shows. A CR LF pair is one line break ('\n' in the
// widget); every other byte comes back exactly as it went in. Code-page-932
// codes map as glibc's CP932 does; codes that share their character with an
// earlier code, and bytes that are no character at all (lone CR or LF, a lead
// byte with CR, LF or no valid second byte, 0x80, 0xA0, 0xFD to 0xFF), become
// private-use characters that the derived face draws and that map back to
// the same bytes (StandIns.h). A save checks that its bytes load back as the
// text it was given (ReadBackCheck.h).

#include "text/DecodeEditorText.h"
#include "text/EncodeEditorText.h"
#include "text/StandIns.h"
