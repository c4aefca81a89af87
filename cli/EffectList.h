// kestrel-render --list-effects: every filter and transition kind with its
// parameters, read from the kinds' descriptions; as text or as JSON.
#pragma once

#include <cstdio>
#include <string>

std::string effect_list_text();
std::string effect_list_json();

// Prints one of them; returns the exit status.
int list_effects(bool json, FILE* out);
