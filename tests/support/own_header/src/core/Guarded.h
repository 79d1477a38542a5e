/*
 * An empty type needing no includes, so Guarded.cpp can include it first.
 */
#pragma once
struct Guarded {};
