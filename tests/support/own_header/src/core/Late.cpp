#include <string>
#include "core/Late.h"
