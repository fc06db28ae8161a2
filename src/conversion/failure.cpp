/*
 * Builds the error message from a fixed prompt, the failure's number and step.
 */
#include "conversion/failure.h"

namespace bookloom {

std::string ConversionFailure::message() const {
    return "Please Select a File to Open" + std::to_string(number()) + " " + std::to_string(step_);
}

}  // namespace bookloom
