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
