// The one unit that defines identifiers: our own, and those that the platform's libraries lack.

#include <windows.h>

#include <ocidl.h>

// Each header below this line defines its identifiers instead of declaring them.
#include <initguid.h>

#include <activdbg.h>
#include <activscp.h>
#include <comcat.h>
#include <objsafe.h>
#include <tom.h>

#include "resources/talmic_idl.h"

// <tom.h> only ever declares it.
DEFINE_GUID(IID_ITextDocument, 0x8CC497C0, 0xA1DF, 0x11CE, 0x80, 0x98, 0x00, 0xAA, 0x00, 0x47, 0xBE,
            0x5D);
