// Where the frame is seen from: the main camera's matrices for the current screen size.
#include "platform/render/RenderView.h"

#include "platform/camera/Camera.h"

namespace shoreline {

bool RenderView::Main(RenderView& out) {
    const Camera* cam = Camera::main();
    if (!cam) return false;
    const Transform& t = cam->transform();
    out.view = cam->ViewMatrix();
    out.projection = cam->ProjectionMatrix();
    out.position = t.position();
    out.forward = t.forward();
    out.up = t.up();
    out.right = t.right();
    out.nearPlane = cam->nearClipPlane;
    out.farPlane = cam->farClipPlane;
    return true;
}

} // namespace shoreline
