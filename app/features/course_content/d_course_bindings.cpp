/*
 * Registers factories for the course content screen's two services. Nothing is built here: the
 * first lookup of the controller runs its factory, which looks up the datasource, whose factory
 * needs the ConnectivityService.
 */
#include "d_course_bindings.h"

#include "d_course_remote_datasource.h"
#include "d_purchased_course_videos_controller.h"
#include "di/service_registry.h"
#include "platform/connectivity_service.h"

namespace merdiva {

void DCourseBindings::dependencies()
{
    ServiceRegistry &services = registry();
    services.lazyPut<DCourseRemoteDatasource>(
        [] { return std::make_unique<DCourseRemoteDatasource>(registry().find<ConnectivityService>()); });
    services.lazyPut<DPurchasedCourseVideosController>(
        [] { return std::make_unique<DPurchasedCourseVideosController>(registry().find<DCourseRemoteDatasource>()); });
}

} // namespace merdiva
