#include "core/Guarded.h"
#include <string>
