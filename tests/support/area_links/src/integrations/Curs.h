/*
 * An empty type that Plan and CursStoc hold by value, so both need this full definition.
 */
#pragma once
struct Curs {};
