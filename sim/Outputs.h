// What a fault script may make a stand-in's output arguments receive: the output arguments
// of every function, with their stated sizes and record layouts, and the text that says
// which bytes they get. Portable: no Windows header.
//
// An outputs text is a list of items separated by ';' or line ends:
//   place=value
// place: the argument's name, then any of .Field (a field of its record), [i] (an element of
// an array) and @n (the bytes from offset n on):
//   status=5   credential.NetworkKeyIndex=1000   entries[3].Privacy=2   list.Names[0]=hex:41
//   record@60=hex:FFFF
// value: an integer (decimal or 0x hex) for an integer place, written little-endian in its
// width; "text" (with \xHH and \" escapes), written with its NUL; hex:… raw bytes (no NUL
// added); zero, which fills the place with zeros. A value must fit its place, so nothing is
// ever written past an argument's stated size. Items apply in order, after the function
// wrote its own output: "list=zero;list.Count=51" replaces the whole list.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

// "" when every item of the text names an output argument of the function and fits it;
// else the error.
std::string CheckOutputs(const char* function, const std::string& outputs);
// Writes the items of `outputs` that concern `argument` into its buffer, at most `size`
// bytes (the caller's size when it is below the stated one). A null buffer gets nothing.
void ApplyOutputs(const char* function, const std::string& outputs, const char* argument, void* buffer,
                  size_t size);
// The stated size of an output argument, 0 when the function has no such argument.
size_t OutputSize(const char* function, const char* argument);

}  // namespace sim
