#pragma once
#include "masterdata/Art.h"
#include "stock/Stoc.h"
struct Plan { Art a; Stoc s; };
