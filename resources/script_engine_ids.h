// The identifiers of script_engine.rc.
#pragma once

#define IDR_SCRIPT_ENGINE 105
