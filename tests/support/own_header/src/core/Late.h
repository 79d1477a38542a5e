/*
 * Holds one string and includes <string> itself, so it compiles whatever was included before it.
 */
#pragma once
#include <string>
struct Late { std::string s; };
