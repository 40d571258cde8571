#pragma once
#include <epoxy/gl.h>

#include <string>

namespace engine {

// A linked vertex + fragment shader program. Internal to the OpenGL back end.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the compiler's log (naming `name`) in `error`.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
  void Use() const { glUseProgram(_id); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(_id, name); }
  GLuint id() const { return _id; }

 private:
  GLuint _id = 0;
};

}  // namespace engine
