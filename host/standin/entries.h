// The five entries as the stand-in build names them (each module's
// mexFunction, renamed so that one program can hold them all).
#pragma once

#include "standin.h"

void gg_entry_nufft2_adjoint(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_nufft2_forward(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_paired_products(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_legendre_table(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void gg_entry_truncated_product(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
