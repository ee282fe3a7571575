// The fixed texts the program shows, written once for the host tests, the sweep and the fuzz targets.
#pragma once
#include <string>

namespace texts {

inline const std::string banner = "Quorbel v3.03    by QXV";
inline const std::string usage = "Quorbel \\path\\to\\dir\\holding\\ansis picked-filename";
inline const std::string no_output_name = "No Output filename";
// The full report's place, between its failure text and its address.
inline const std::string report_place = " in line No line number in module QUORBEL  at address ";
inline const std::string key_prompt_line = "Hit any key to return to system";
// The key prompt as a report writes it, with its line ends.
inline const std::string key_prompt = "\r\n" + key_prompt_line + "\r\n";

}  // namespace texts
