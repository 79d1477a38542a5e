/*
 * Wraps the integrations Curs; the folder in the include path tells apart two headers both named
 * Curs.h.
 */
#pragma once
#include "integrations/Curs.h"
struct CursStoc {
    Curs c;
};
