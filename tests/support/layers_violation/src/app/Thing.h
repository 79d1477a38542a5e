#pragma once
#include "core/Ok.h"
