/*
 * Gathers one value from each of three areas; by-value members need all three includes.
 */
#pragma once
#include "integrations/Curs.h"
#include "masterdata/Art.h"
#include "stock/Stoc.h"
struct Plan {
    Art a;
    Stoc s;
    Curs c;
};
