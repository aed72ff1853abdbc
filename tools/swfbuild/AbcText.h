// swfbuild — the text form of an ABC block, between "abc NAME" and "end"
// in a movie description (README.md describes the format). The movie
// reader hands it one tokenized line at a time.
#pragma once

#include "swfbuild/Abc.h"
#include "swfbuild/TextTokens.h"

#include <map>
#include <memory>
#include <optional>

namespace swfbuild {

class AbcText {
public:
    // One line inside the block. False with error on a bad line; done()
    // turns true on the "end" that closes the block.
    bool line(const Tokens& t, std::string& error);
    bool done() const { return done_; }
    // The assembled block (check error for unknown labels).
    Bytes bytes(std::string& error) const;

private:
    enum class Part { None, Method, Class, Script };
    bool instruction(const Tokens& t, std::string& error);
    bool trait(const Tokens& t, std::vector<AbcTrait>& out, std::string& error);
    bool closePart();
    std::optional<uint32_t> methodId(const std::string& name, std::string& error);
    uint32_t defaultMethod(bool constructor);

    Abc abc_;
    Part part_ = Part::None;
    bool done_ = false;
    std::map<std::string, uint32_t> methods_;
    std::map<std::string, uint32_t> classes_;
    // The part being read.
    std::string methodName_;
    AbcMethod method_;
    std::unique_ptr<AbcCode> code_;
    AbcClass class_;
    uint32_t scriptInit_ = 0;
    std::vector<AbcTrait> traits_;
};

} // namespace swfbuild
