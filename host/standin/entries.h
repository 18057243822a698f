// The five entries as the stand-in build names them (each module's
// mexFunction, renamed so that one program can hold them all).
#pragma once

#include "standin.h"

void gg_entry_nufft2_adjoint(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_nufft2_forward(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
// The two transforms on each host road (host/road.h), whatever the build's
// road is.
void gg_entry_nufft2_adjoint_parts(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_nufft2_adjoint_fft(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_nufft2_forward_parts(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_nufft2_forward_fft(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_paired_products(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_legendre_table(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_truncated_product(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
