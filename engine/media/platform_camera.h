// The platform camera behind the camera controls of scripts (engine/exec/camera_controls.cpp): a preview
// of the selected video device at a rectangle of the default stack's window, still pictures and
// recordings, driven through a numbered-property protocol like the platform player's. Cameras are made by
// the media seam (media_services.h); without a media layer there is none.
#pragma once

#include <cstdint>
#include <vector>

class ZVImageBitmap;

// Property ids, with the value each passes (the type codes are those of the camera control handlers).
enum ZVPlatformCameraProperty : uint32_t
{
    kZVCameraPropertyRect = 1,          // rectangle
    kZVCameraPropertyVisible = 2,       // bool
    kZVCameraPropertyLive = 3,          // bool: the stack is in the browse tool
    kZVCameraPropertyDevice = 4,        // uint32 device set
    kZVCameraPropertyDevices = 5,       // uint32 device set
    kZVCameraPropertyFeatures = 6,      // uint32 set
    kZVCameraPropertyFlashMode = 7,     // uint32
    kZVCameraPropertyFlashModes = 8,    // uint32 set
    kZVCameraPropertyIsFlashActive = 9, // bool
    kZVCameraPropertyIsFlashAvailable = 10,
    kZVCameraPropertyVideoDevices = 11, // string
    kZVCameraPropertyAudioDevices = 12,
    kZVCameraPropertyMuxedDevices = 13,
    kZVCameraPropertyVideoDevice = 14,
    kZVCameraPropertyAudioDevice = 15,
    kZVCameraPropertyFocusMode = 16, // uint32 mode set
    kZVCameraPropertyFocusModes = 17,
    kZVCameraPropertyExposureMode = 18,
    kZVCameraPropertyExposureModes = 19,
    kZVCameraPropertyWhiteBalanceMode = 20,
    kZVCameraPropertyWhiteBalanceModes = 21,
    kZVCameraPropertyQualityPresets = 22, // string
    kZVCameraPropertyQualityPreset = 23,
    kZVCameraPropertyMinimumFrameRate = 24, // uint32
    kZVCameraPropertyMaximumFrameRate = 25,
    kZVCameraPropertyMaximumZoomFactor = 26, // double
    kZVCameraPropertyZoomFactor = 27,
};

// What the value pointer of a property call points to.
enum ZVPlatformCameraValueType : uint32_t
{
    kZVCameraTypeBool = 0,      // bool
    kZVCameraTypeUInt32 = 1,    // uint32_t (also enumerations and sets)
    kZVCameraTypeDouble = 2,    // double
    kZVCameraTypeRectangle = 3, // ZVRectangle
    kZVCameraTypeString = 4,    // set: a ZVStringRef the callee copies; get: a new ZVStringRef the caller releases
};

class ZVPlatformCamera
{
  public:
    virtual ~ZVPlatformCamera() = default;

    // Makes the preview (shown while visible with a video device) and starts it.
    virtual void OpenPreview() = 0;
    virtual void ClosePreview() = 0;
    // The stack window the preview belongs to (null: none).
    virtual void SetOwner(void *p_window) = 0;
    virtual void Detach() = 0;
    virtual bool SetProperty(uint32_t p_id, uint32_t p_type, const void *p_value) = 0;
    virtual bool GetProperty(uint32_t p_id, uint32_t p_type, void *r_value) = 0;
    virtual bool StartRecording(const char *p_path) = 0;
    virtual bool StopRecording() = 0;
    // The preview's current frame scaled to the size; false while there is none.
    virtual bool CopyFrame(uint32_t p_width, uint32_t p_height, ZVImageBitmap *&r_bitmap) = 0;
    // The preview's current frame as JPEG data; false while no preview runs.
    virtual bool TakePicture(std::vector<uint8_t> &r_data) = 0;
};
