#pragma once
// The call that frees a state, for the one file that sees the state's definition: it includes
// this and instantiates StateFree for its state (template struct StateFree<BoardState>;).
#include "client/src/frame/frame_step.hpp"

namespace client::frame {

template <class T>
void StateFree<T>::operator()(T* state) const {
  delete state;
}

}  // namespace client::frame
