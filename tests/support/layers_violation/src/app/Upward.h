#pragma once
#include "stock/Sus.h"
