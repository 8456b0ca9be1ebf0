#pragma once
// The built-in table of bike models. Every bike is built from one row; bike
// creation copies the whole row, so later readers use the bike's own copy.
// Rest frame of a row: x to the rider's right, y up, z backwards (the bike
// rides toward -z); feet, slugs, lbf/ft, radians, rpm.
#include "bike/vec3.h"

constexpr int kTorquePoints = 50;    // point i is the torque at i * 500 rpm
constexpr int kBikeAssetNames = 23;
constexpr int kBikeModelCount = 45;

struct TorqueCurve {
    float p[kTorquePoints];  // lbf*ft
};

// One wheel of a row: the torus and the hub of the wheel mass model.
struct BikeWheelInfo {
    Vec3f position;     // rest position of the wheel body
    float ring_radius;  // axle to the centre of the tyre tube
    float tube_radius;
    float tyre_mass;    // spread over the 16-sphere tyre ring
    float hub_radius;
    float hub_mass;
};

// The shared table of rider pose points; owned by the rider drawing.
struct RiderPoseTable;

// Indices into BikeInfo::assets.
enum BikeAssetName {
    kAssetFrameModel, kAssetFrameShape, kAssetBikeTexture,
    kAssetForkUpperModel, kAssetForkUpperShape,
    kAssetForkLowerModel, kAssetForkLowerShape,
    kAssetSwingarmModel, kAssetSwingarmShape,
    kAssetFrontWheelModel, kAssetFrontWheelShape,
    kAssetRearWheelModel, kAssetRearWheelShape,
    kAssetWheelTexture,
    kAssetHelmetModel, kAssetHelmetTexture,
    kAssetRiderModel, kAssetRiderFirstPersonModel, kAssetRiderShape, kAssetRiderTexture,
    kAssetSidePlatesModel, kAssetFrontPlateModel, kAssetRiderPlateModel,
};

struct BikeInfo {
    const char* model_name;  // key of the row, e.g. "crf450(2013)"
    const char* bike_class;  // "450f", "250f", "250", "125" or "50"
    BikeWheelInfo front;
    BikeWheelInfo rear;
    Vec3f frame_position;
    float frame_mass;        // without the rider
    Vec3f frame_box;         // box whose inertia the frame body gets
    Vec3f fork_upper_position;
    Vec3f swingarm_position;
    Vec3f swingarm_pivot;
    Vec3f fork_lower_position;
    float fork_leg_spacing;
    float fork_length;
    float fork_mass;                 // both legs
    float fork_spring[2];            // min, max, both legs together
    float fork_preload[2];
    float fork_oil_level[2];         // the first value is the stock air gap
    float fork_compression_base;     // lbf*s/ft at clicker setting 1
    float fork_rebound_base;
    float fork_travel;
    float swingarm_half_mass;        // each of the two swingarm boxes
    float shock_spring[2];
    float shock_preload[2];
    float shock_compression_base;
    float shock_rebound_base;
    float swingarm_travel;           // rad below the rest angle
    float shock_ratio_extended;
    float shock_ratio_compressed;
    float primary_ratio;
    float front_sprocket;            // teeth
    float rear_sprocket;
    float gear_ratios[6];            // <= 0: the bike has no such gear
    float engine_inertia;            // slug*ft^2, crank side
    float clutch_stiffness;          // lbf*ft/rad
    float clutch_damping;            // lbf*ft*s/rad
    TorqueCurve closed_torque;
    TorqueCurve full_torque;
    float downshift_rpm;
    float upshift_rpm;
    float rev_limit;
    Vec3f rider_slide_axis;
    Vec3f rider_position;
    float rider_slide_min;
    float rider_slide_max;
    float rider_mass;                // split between the rider and frame bodies
    const char* assets[kBikeAssetNames];
    Vec3f head_point;                // on the rider body
    Vec3f shoulders[2];              // left, right; rider body
    Vec3f hips[2];                   // rider body
    Vec3f grips[2];                  // fork upper body
    Vec3f pegs[2];                   // frame body
    float upper_arm, forearm, thigh, shin;
    const RiderPoseTable* pose_table;
};

// The rows in lookup order, terminated by NULL.
extern const BikeInfo* const g_bike_models[kBikeModelCount + 1];

// The row whose model name equals name exactly (case matters), else NULL.
const BikeInfo* bike_model_lookup(const char* name);
float bike_model_front_sprocket(const BikeInfo* row);
float bike_model_rear_sprocket(const BikeInfo* row);

// Metric values of a setup setting t (clamped to 0..1) for the setup menu.
float bike_model_fork_spring_kgmm(const BikeInfo* row, float t);   // per leg
float bike_model_fork_preload_mm(const BikeInfo* row, float t);
float bike_model_fork_oil_level_mm(const BikeInfo* row, float t);
float bike_model_shock_spring_kgmm(const BikeInfo* row, float t);
float bike_model_shock_preload_mm(const BikeInfo* row, float t);
