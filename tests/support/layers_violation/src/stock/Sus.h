#pragma once
#include "app/Thing.h"
#include "core/Ok.h"
