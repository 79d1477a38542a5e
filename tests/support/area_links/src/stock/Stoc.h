/*
 * An empty type that Plan holds by value as its stock part.
 */
#pragma once
struct Stoc {};
