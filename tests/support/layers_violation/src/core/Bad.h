#pragma once
#include "app/Thing.h"
