/*
 * An empty type; Plan holds one by value, so a forward declaration would not do there.
 */
#pragma once
struct Art {};
